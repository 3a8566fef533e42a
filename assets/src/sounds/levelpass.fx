# levelpass: the finish flag! A short victory phrase.
notes inst=lead step=0.1 seq: C5 E5 G5 C6 - G5 C6 - - - - - - - - - -
notes inst=bass step=0.1 seq: C3 . G2 . C3 . G2 C3 - - - - - -
notes inst=kit step=0.1 seq: k . s . k . s kc . . . . . . . . .
notes at=0.7 inst=pad step=0.3 vel=0.6 seq: C4+E4+G4 - -
notes at=0.7 inst=bell step=0.08 vel=0.5 seq: G6 C7 E7 G6 C7 E7
