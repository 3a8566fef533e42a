# landing: the wheels touch the road. A soft low thud.
tone wave=sine f=120>45 dur=0.08 a=0.002 d=0.07 s=0 r=0.2
noise color=brown dur=0.05 a=0.001 d=0.02 s=0 r=0.05 lp=700 amp=0.5
tone wave=tri f=220>90 dur=0.03 a=0.001 d=0.015 s=0 r=0.02 amp=0.25
fadeout 0.05
