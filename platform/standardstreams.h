#pragma once
// Standard input, output and error closed by whoever started the program
// ("tocsal 2>&-") would be the numbers of the next files and connections
// opened, so that a message meant for standard error would be written into
// the display connection. The program's first step: each of them that is
// closed is opened on the null device.
void OpenClosedStandardStreams();
