# newrecord: a new high score! A bright fanfare.
notes inst=brass step=0.1 legato=0.85 seq: G5 G5 G5 C6 - - E6 - G6 - - - - - - - - -
notes inst=lead step=0.1 vel=0.5 transpose=-12 seq: E5 E5 E5 G5 - - C6 - E6 - - - - - - - - -
notes at=0.6 inst=pad step=0.3 vel=0.7 seq: C4+E4+G4+C5 - - -
notes inst=kit step=0.1 vel=0.5 seq: s s s . . . k
notes at=0.6 inst=kit step=0.1 vel=0.25 seq: c
notes at=0.6 inst=bell step=0.08 vel=0.5 seq: C7 G6 E6 C6 G6 E6 C7
