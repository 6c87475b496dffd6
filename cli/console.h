#pragma once
// What the command line writes to and reads from: its two output streams, whether they and the
// input are a terminal, whether colour is wanted, and the answer to a question. The program's
// main fills it from the process; tests give streams of their own.
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace hexlift {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;
    bool inIsTerminal = false;
    bool colour = false;  // a terminal, and NO_COLOR not set
    // One line of input; none at its end or when reading was interrupted.
    std::function<std::optional<std::string>()> readLine;
    // The terminal's width now (it follows a resize); 0 or unset when not known.
    std::function<int()> columns;
};

// Asks question on ask and reads the answer: true for y or yes. No answer (the input's end, a
// Ctrl+C) ends the question's line, so that what follows does not run into it.
bool AskYes(Console& console, std::ostream& ask, const std::string& question);

// Code page 1252 bytes (the device's texts, the program's literals) as UTF-8.
std::string Utf8FromCp1252(const std::string& bytes);

}  // namespace hexlift
