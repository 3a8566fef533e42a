# enter4: confirm, a rising arpeggio that lands on a sparkle.
notes inst=chip step=0.05 seq: D5 F#5 A5 D6 F#6 A6 - - - -
notes at=0.25 inst=bell step=0.08 vel=0.7 seq: D7 A6
tone at=0.25 wave=sine f=D7 dur=0.05 a=0.002 d=0.1 s=0 r=0.2 amp=0.2
