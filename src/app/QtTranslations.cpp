#include "app/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

QTranslator* installQtGermanTexts() {
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(texts)) {
        delete texts;
        MosaroLog::windows.info("Qt's German translation is not installed; its own dialogs stay English");
        return nullptr;
    }
    return texts;
}

}  // namespace mosaro::app
