# nameentered: the name is in the table. A happy strummed chord with a bell on top.
notes inst=pluck step=0.6 vel=0.55 strum=0.025 seq: C4+E4+G4+C5+E5
notes inst=pad step=0.6 vel=0.7 seq: C4+E4+G4 -
notes at=0.02 inst=bell step=0.06 vel=0.6 seq: G5 C6 E6 G6
notes at=0.25 inst=chip step=0.1 vel=0.5 seq: C6 E6 G6 C7
