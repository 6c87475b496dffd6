#pragma once
// hexlift-cli's help, made from the options as the parser holds them and laid out for the
// terminal's width: the program's (its commands with their own options, the options common to
// all, the exit statuses) and each command's (its options, the common ones), and the list of
// commands that a mistake shows.
#include <cstddef>
#include <memory>
#include <string>

namespace CLI {
class App;
class FormatterBase;
}  // namespace CLI

namespace hexlift {

// For the program's App, set before its commands are added: they take it over.
std::shared_ptr<CLI::FormatterBase> HelpFormatter(size_t columns);

// The usage and the commands, one a line.
std::string CommandList(const CLI::App& program, size_t columns);

}  // namespace hexlift
