#pragma once

#include <QImage>
#include <QString>

namespace zaz {

// The picture in the file at `path`, or a null image when it cannot be read or decoded.
// Only a regular file of at most 16 MB is read, so that a FIFO in its place cannot stall
// the program. The decoder is the one the file's suffix names ("png"); Qt left to choose,
// or even told the format but allowed to guess, first asks every image plugin whether it
// reads the picture, which loads them all, and the libraries they use, for the rest of
// the run. A picture whose suffix is not its format is still read, by its content.
QImage readPictureFile(const QString &path);

} // namespace zaz
