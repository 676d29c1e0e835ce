// A text file of this port's own (the frame hash log, the step times) written line by line
// and checked on every write and on close. After a failed write the file holds exactly the
// whole lines written before it, so what it holds stays readable.
#pragma once

#include <string>
#include <string_view>

namespace vrk {

class LineFile {
 public:
  LineFile() = default;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Creates or empties path; false with error() when it cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // Appends one line (text without its newline); false with error() when the write fails,
  // after which the file is closed and holds the lines before this one.
  bool writeLine(std::string_view text);
  // Closes the file; false with error() when closing reports a failure. True when not open.
  bool close();
  // "cannot write PATH: reason" for the last failure.
  const std::string& error() const { return error_; }

 private:
  bool fail(int code);

  int fd_ = -1;
  long long size_ = 0;  // bytes of the whole lines written
  std::string path_;
  std::string error_;
};

}  // namespace vrk
