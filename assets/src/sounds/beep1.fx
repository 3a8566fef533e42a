# beep1: moving the menu bar. A short square blip with a softer echo.
tone wave=square f=C6 dur=0.05 a=0.002 d=0.04 s=0.5 r=0.03 bright=5000 echo=0.09 echofb=0.3
tone wave=sine   f=C7 dur=0.03 a=0.001 d=0.02 s=0 r=0.02 amp=0.3
