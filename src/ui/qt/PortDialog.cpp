/*
 * Lists the port entries in a modal box and returns the row picked. OK and a double-click accept;
 * Cancel, Escape and the close box give nothing.
 */
#include "ui/qt/PortDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/GuidanceTexts.h"

PortDialog::PortDialog(const std::vector<PortSelection::Entry>& entries, size_t current, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(QString::fromLatin1(Text::PortDialogCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString::fromLatin1(Text::PortDialogPrompt), this);
    // As buddy, the list takes the focus when the prompt's shortcut key is pressed.
    prompt->setBuddy(list_);
    layout->addWidget(prompt);
    // Device descriptions come from the system as UTF-8.
    for (const PortSelection::Entry& entry : entries) list_->addItem(QString::fromStdString(entry.label));
    // `current` indexes `entries`; out of range, no row is current until the operator picks one.
    list_->setCurrentRow(static_cast<int>(current));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

std::optional<size_t> PortDialog::Ask(const std::vector<PortSelection::Entry>& entries, size_t current,
                                      QWidget* parent) {
    PortDialog dialog(entries, current, parent);
    // A row of -1 means none is current, so even an accepted box can return nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.list_->currentRow() < 0) return std::nullopt;
    // Rows were added in the order of `entries`, so the row is the entry's index.
    return static_cast<size_t>(dialog.list_->currentRow());
}
