# fennok: the studio's jingle. A twinkling bell run, then the fox's little "yip!".
notes inst=bell step=0.09 seq: C6 E6 G6 C7 - - - -
notes at=0.0 inst=pluck step=0.09 vel=0.6 seq: C4 . . G4 . . . .
tone at=0.44 wave=tri f=900>2100>1500 dur=0.09 a=0.005 d=0.05 s=0.6 r=0.05 wob=30 wobdepth=1 amp=0.9
tone at=0.62 wave=tri f=1100>2500>1800 dur=0.12 a=0.005 d=0.08 s=0.6 r=0.08 wob=30 wobdepth=1 amp=0.9
notes at=0.62 inst=bell step=0.1 vel=0.6 seq: G6
