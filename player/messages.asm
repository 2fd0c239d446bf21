; ---------------------------------------------------------------------------
; data

msg_prefix      db      'QZ: $'
msg_crlf        db      13, 10, '$'
msg_open        db      'cannot open its own file$'
msg_table       db      'no intro data (offset table missing or damaged)$'
msg_font        db      'damaged font block$'
msg_text        db      'damaged text block$'
msg_mem         db      'not enough memory$'
msg_read        db      'read error$'
msg_dump        db      'cannot write the dump file$'
msg_vga         db      'needs a VGA display$'
msg_cpu         db      'needs a 386 or better$'
dumpname        db      'QZDUMP.BIN', 0

; The stub's size in its file: the intro's blocks begin behind it.  A
; packed QZ.EXE is smaller than this image; its unpacker writes the packed
; size here (found by the mark in front of it).
                db      'QZSZ'
stubsize        dw      FILE_SIZE
dumpname2       db      'QZ000000.BIN', 0

