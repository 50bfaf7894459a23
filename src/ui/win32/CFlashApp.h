#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The application: runs the main dialog modally and ends when it ends.
class CFlashApp {
public:
    // `arguments`: the command line without the program's name, in UTF-8.
    CFlashApp(HINSTANCE instance, std::vector<std::string> arguments)
        : instance_(instance), arguments_(std::move(arguments)) {}
    // Returns false: the application ends when the dialog has ended.
    bool InitInstance();

private:
    HINSTANCE instance_;
    std::vector<std::string> arguments_;
};
