# jump3: a quick spring that bounces twice on its way up.
tone wave=square f=220>440>330>880 dur=0.22 a=0.003 d=0.2 s=0.5 r=0.1 bright=2800 wob=28 wobdepth=0.8>0
tone wave=sine f=110>220 dur=0.08 a=0.002 d=0.04 s=0 r=0.03 amp=0.4
