# bonus: a fruit is caught. A sparkly run and a ding.
notes inst=chip step=0.03 vel=0.6 seq: B5 E6 G#6 B6
notes at=0.12 inst=bell step=0.1 seq: E6
notes at=0.12 inst=bell step=0.1 vel=0.4 seq: B6
