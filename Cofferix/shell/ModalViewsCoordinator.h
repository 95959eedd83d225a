#pragma once

#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

#include "shell/ModalViewsCoordinatorProtocol.h"

namespace cofferix {

class MainWindowAccessProviderProtocol;

class ModalViewsCoordinator final : public ModalViewsCoordinatorProtocol {
public:
    explicit ModalViewsCoordinator(std::shared_ptr<MainWindowAccessProviderProtocol> windows);

    bool isModalViewPresented() const override;
    void dismissAllModalViews() override;
    void presentAsSheet(QDialog* sheet, QWidget* presenter = nullptr) override;

private:
    struct Presented {
        QPointer<QDialog> sheet;
        QPointer<QWidget> presenter;
    };
    QWidget* baseController() const;
    // The live sheets presented over `presenter`, in the order presented.
    QList<QDialog*> presentedBy(const QWidget* presenter) const;
    void dismiss(QDialog* sheet);

    std::shared_ptr<MainWindowAccessProviderProtocol> m_windows;
    std::shared_ptr<std::vector<Presented>> m_stack = std::make_shared<std::vector<Presented>>();
};

}  // namespace cofferix
