# crash1: the car hits a rock. A crunch, then loose parts rattling down to silence.
drive 4
fadeout 0.2
noise dur=0.35 a=0.001 d=0.12 s=0 r=0.3 lp=7000>600 q=0.9 amp=1.0
tone  wave=sine f=110>40 dur=0.15 a=0.001 d=0.1 s=0 r=0.2 amp=0.9
noise at=0.02 dur=2.6 a=0.01 d=0.7 s=0 r=0.3 bp=2400>900 q=2.5 am=17>6 amdepth=0.95 amp=1.4
noise at=0.05 dur=1.8 a=0.01 d=0.5 s=0 r=0.3 hp=3500 am=23>8 amdepth=0.9 amp=0.35
tone  at=0.03 wave=sine f=1730 dur=0.6 a=0.001 d=0.25 s=0 r=0.3 amp=0.18
tone  at=0.03 wave=sine f=2380 dur=0.5 a=0.001 d=0.15 s=0 r=0.2 amp=0.14
tone  at=0.9 wave=sine f=2050 dur=0.3 a=0.001 d=0.12 s=0 r=0.2 amp=0.1
tone  at=1.6 wave=sine f=2600 dur=0.2 a=0.001 d=0.08 s=0 r=0.15 amp=0.07
