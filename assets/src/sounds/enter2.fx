# enter2: confirm, a three-note run with a bell on top.
notes inst=chip step=0.06 seq: C6 E6 G6 - - -
notes at=0.12 inst=bell step=0.1 vel=0.5 seq: G6
