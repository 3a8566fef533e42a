# letter: a letter is typed. A crisp tick with a small ringing tone.
noise dur=0.006 a=0.0005 d=0.004 s=0 r=0.01 hp=3000 amp=0.3
notes inst=bell step=0.1 vel=0.5 seq: A6
tone wave=tri f=A5 dur=0.6 a=0.002 d=0.25 s=0.25 r=0.65 amp=0.18
