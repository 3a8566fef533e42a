# jump1: a springy "boing" rising from low to high, pulse voice.
tone wave=pulse duty=0.3 f=170>320>760 dur=0.26 a=0.004 d=0.25 s=0.5 r=0.08 wob=22>9 wobdepth=1.8>0.2 bright=3500
tone wave=sine f=85>380 dur=0.12 a=0.002 d=0.06 s=0 r=0.04 amp=0.5
