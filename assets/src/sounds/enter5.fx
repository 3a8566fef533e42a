# enter5: confirm, a little "ta-da".
notes inst=lead step=0.08 seq: G5 - C6 - - - - - - - -
notes at=0.16 inst=pluck step=0.1 vel=0.5 strum=0.02 seq: C4+E4+G4+C5
notes at=0.16 inst=bell step=0.1 vel=0.6 seq: E6 G6 C7
tone at=0.16 wave=saw f=C4 dur=0.45 a=0.02 d=0.3 s=0.5 r=0.2 bright=1200 amp=0.3
