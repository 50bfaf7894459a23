#include <QApplication>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FlashUpdaterVersion.h"
#include "app/Texts.h"
#include "ui/qt/CFlashApp.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::puts("flash-updater " FLASH_UPDATER_VERSION);
            return 0;
        }
    ::umask(077);  // the debug file the operator names is readable by the user alone
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Text::ApplicationName));
    const QStringList arguments = QApplication::arguments();
    std::vector<std::string> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) options.push_back(arguments[i].toLocal8Bit().toStdString());
    CFlashApp app(std::move(options));
    app.InitInstance();
    return 0;
}
