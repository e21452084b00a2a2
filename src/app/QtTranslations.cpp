#include "app/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/keys/KeyLabel.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

namespace {

// Key names in shortcut columns (QKeySequence's native text) the way every other window
// writes them: Qt's German texts call the Super key "Meta" and keep "Return".
class KeyNameTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !sourceText || qstrcmp(context, "QShortcut") != 0) return {};
        if (qstrcmp(sourceText, "Meta") == 0) return QString::fromStdString(KeyLabel::modifiers(KeyModifiers::command));
        if (qstrcmp(sourceText, "Return") == 0) return QString::fromStdString(KeyLabel::key(keycodes::returnKey));
        return {};
    }
};

}  // namespace

QTranslator* installQtGermanTexts() {
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(texts)) {
        delete texts;
        MosaroLog::windows.info("Qt's German translation is not installed; its own dialogs stay English");
        return nullptr;
    }
    // Asked before Qt's German texts (the last installed translator is asked first); goes
    // with them.
    QCoreApplication::installTranslator(new KeyNameTexts(texts));
    return texts;
}

}  // namespace mosaro::app
