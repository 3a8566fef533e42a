# jump4: the chip version, a fast rising arpeggio.
notes inst=chip step=0.035 legato=1 seq: C5 E5 G5 C6 E6 G6 C7 -
tone wave=tri f=130>520 dur=0.18 a=0.003 d=0.1 s=0.3 r=0.05 amp=0.5
