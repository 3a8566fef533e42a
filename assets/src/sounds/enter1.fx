# enter1: confirm, two quick notes up a fourth.
notes inst=chip step=0.07 seq: G5 C6 - -
