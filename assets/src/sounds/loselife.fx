# loselife: a life is gone. A short falling phrase that sags at the end.
notes inst=lead step=0.14 pan=-0.15 seq: G5 F#5 F5 E5 - - - - - - -
tone at=0.56 wave=pulse duty=0.25 f=E5>E5>A4 dur=0.6 a=0.004 d=0.4 s=0.6 r=0.2 bright=3000 wob=6 wobdepth=0.4 amp=0.6 pan=0.15
notes inst=pad step=0.28 vel=0.5 seq: C4+E4+G4 - A3+C4+E4 - - -
