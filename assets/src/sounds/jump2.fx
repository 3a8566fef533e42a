# jump2: a rounder spring, triangle voice with a wider wobble.
tone wave=tri f=200>900 dur=0.24 a=0.004 d=0.3 s=0.6 r=0.09 wob=16>7 wobdepth=2.5>0.5
tone wave=sine f=400>1800 dur=0.2 a=0.01 d=0.08 s=0.2 r=0.05 amp=0.25
