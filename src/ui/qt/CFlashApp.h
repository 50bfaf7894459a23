#pragma once

#include <string>
#include <vector>

// The application: runs the main dialog modally and ends with it.
class CFlashApp {
public:
    // `arguments`: the command line without the program's name.
    explicit CFlashApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    // Returns false: the application ends when the dialog ends.
    bool InitInstance();

private:
    std::vector<std::string> arguments_;
};
