# beep2: a tiny high tick-blip.
tone wave=square f=E6>G6 dur=0.045 a=0.002 d=0.03 s=0.4 r=0.03 bright=5000
