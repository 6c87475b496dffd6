# cmake -DIN=text -DOUT=file -P CrLf.cmake: a copy of the text with CR LF line ends, for Notepad.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
