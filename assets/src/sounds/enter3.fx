# enter3: confirm, a pulse "da-ding" over a soft chord.
notes inst=lead step=0.08 seq: E5 A5 - - - -
notes at=0.08 inst=bell step=0.1 vel=0.7 seq: A6
notes inst=pluck step=0.08 vel=0.6 strum=0.015 seq: . A4+C#5+E5 - - -
