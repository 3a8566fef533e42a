# wrongletter: that will not do. A low buzz.
tone wave=saw f=110 dur=0.16 a=0.003 d=0.2 s=0.9 r=0.03 bright=2500
tone wave=square f=116 dur=0.16 a=0.003 d=0.2 s=0.9 r=0.03 bright=2000 amp=0.6
fadeout 0.02
