# pausesound: pause and resume. Two soft notes, down a fifth.
notes inst=flute step=0.15 legato=0.85 seq: E6 - A5 - -
notes inst=bell step=0.15 vel=0.35 seq: E6 . A5
