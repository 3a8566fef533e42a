# deleted: a letter taken back. A blip played backwards: it swells and stops short.
tone wave=square f=A5>E5 dur=0.02 a=0.001 d=0.08 s=0 r=0.22 bright=4000 reverse=1 at=0.01
tone wave=sine f=A6 dur=0.02 a=0.001 d=0.05 s=0 r=0.2 reverse=1 at=0.01 amp=0.3
