// What the program asks of the operating system beyond the toolkit: the
// standard streams, the answer's descriptor, standard input and reading a
// small file. Windows and the POSIX systems differ here and nowhere else in
// dialogs/, so a port reads this pair of files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vyn::dialogs::platform {

// Gives each closed standard descriptor the null device: a closed one would
// hand its number to the next file that the process opens (the display
// connection or the D-Bus socket would then be read as the progress input or
// receive the answer). Standard output gets it for reading only, so that an
// answer written there fails, as an answer that goes nowhere must.
void reopenClosedStandardStreams();

// A private descriptor for the file that descriptor 1 names, not inherited by
// the programs that the toolkit starts; descriptor 1 then names standard
// error, so that what libraries print there on their own cannot mix into the
// answer. A reader that has gone makes a write fail rather than end the
// process. Returns the kept descriptor, or 1 when none could be made.
int keepStandardOutputApart();

// Writes the whole text to fd, waiting while a non-blocking descriptor is
// full; false, with errno telling why, when the text cannot be written.
bool writeAll(int fd, std::string_view text);

// Up to size bytes of standard input: the count read, 0 at its end, below 0
// on an error that ends it. Standard input in non-blocking mode is waited
// for and left in its mode; an interrupted read is read again.
int readStandardInput(char *buffer, unsigned size);

// The whole of the regular file at path when it holds at most limit bytes.
// Nothing for a longer file, for one that can't be read, or for anything
// that is not a regular file once open (a FIFO is not waited for). The size
// that the file system reports bounds nothing: a file of /proc reads as
// empty, and some platforms' sizes hold 32 bits.
std::optional<std::string> readSmallFile(const std::string &path,
                                         std::size_t limit);

// All that fd gives up to its end when that is at most limit bytes; size is
// a first guess at the length, never trusted as a bound.
std::optional<std::string> readUpTo(int fd, long long size, std::size_t limit);

// A file path as a style sheet names it: with forward slashes on Windows,
// where a backslash is a separator; elsewhere a backslash is part of a name.
std::string styleSheetPath(std::string path);

} // namespace vyn::dialogs::platform
