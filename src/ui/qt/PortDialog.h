#pragma once

#include <QDialog>

#include <cstddef>
#include <optional>

#include "app/PortSelection.h"

class QListWidget;

// The "Port..." dialog: the ports with what the system knows of each, "All ports (search)" first.
class PortDialog final : public QDialog {
public:
    PortDialog(const std::vector<PortSelection::Entry>& entries, size_t current, QWidget* parent);

    // The line chosen; nothing when the operator cancelled.
    static std::optional<size_t> Ask(const std::vector<PortSelection::Entry>& entries, size_t current, QWidget* parent);

private:
    QListWidget* list_;
};
