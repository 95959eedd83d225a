#include "shell/ModalViewsCoordinator.h"

#include <QDialog>
#include <vector>

#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"

namespace cofferix {

ModalViewsCoordinator::ModalViewsCoordinator(
    std::shared_ptr<MainWindowAccessProviderProtocol> windows)
    : m_windows(std::move(windows)) {}

QWidget* ModalViewsCoordinator::baseController() const {
    MainWindow* window = m_windows->firstMainWindow();
    return window ? window->centralWidget() : nullptr;
}

QList<QDialog*> ModalViewsCoordinator::presentedBy(const QWidget* presenter) const {
    QList<QDialog*> sheets;
    for (const Presented& entry : *m_stack) {
        if (entry.sheet && entry.presenter == presenter && entry.sheet->isVisible()) {
            sheets.append(entry.sheet.data());
        }
    }
    return sheets;
}

bool ModalViewsCoordinator::isModalViewPresented() const {
    const QWidget* base = baseController();
    return base && !presentedBy(base).isEmpty();
}

void ModalViewsCoordinator::dismissAllModalViews() {
    const QWidget* base = baseController();
    if (!base) {
        return;
    }
    for (const QPointer<QDialog> sheet : presentedBy(base)) {
        for (QDialog* over : presentedBy(sheet)) {
            dismiss(over);
        }
        if (sheet) {
            dismiss(sheet);
        }
    }
}

void ModalViewsCoordinator::dismiss(QDialog* sheet) {
    sheet->reject();
}

void ModalViewsCoordinator::presentAsSheet(QDialog* sheet, QWidget* presenter) {
    QWidget* over = presenter ? presenter : baseController();
    if (!over) {
        delete sheet;
        return;
    }
    m_stack->push_back({sheet, over});
    // Popped once it is dismissed or destroyed, whichever comes first.
    std::weak_ptr<std::vector<Presented>> stack = m_stack;
    const auto pop = [stack, sheet] {
        if (auto entries = stack.lock()) {
            std::erase_if(*entries, [sheet](const Presented& entry) {
                return !entry.sheet || entry.sheet == sheet;
            });
        }
    };
    QObject::connect(sheet, &QDialog::finished, sheet, [pop, sheet] {
        pop();
        sheet->deleteLater();
    });
    QObject::connect(sheet, &QObject::destroyed, pop);
    sheet->setParent(over->window(), Qt::Sheet | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

}  // namespace cofferix
