# gameover: the last life is gone. A slow sad "wah, wah, wah, waaah".
notes inst=brass step=0.25 legato=0.8 pan=-0.1 seq: G4 - F#4 - F4 - . .
tone at=1.5 wave=saw f=E4>E4>D4 dur=1.4 a=0.04 d=0.5 s=0.8 r=0.4 bright=1500>500 wob=5 wobdepth=0.5 amp=0.45 pan=0.1
notes inst=pad step=0.5 vel=0.45 seq: C4+E4+G4 - Bb3+D4+F4 - A3+C4+E4 - - -
notes inst=bass step=0.5 vel=0.7 seq: C3 - Bb2 - A2 - - -
