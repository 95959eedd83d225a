#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

#include "foundation/ServiceName.h"
#include "shell/opening/OpenRequestRouting.h"

namespace cofferix {

// A request the sign-in screen answers.
struct FileOpeningServiceFlow {
    enum class Kind { startLogin, startDropboxTokenFlow, showAcknowledgements };
    Kind kind = Kind::showAcknowledgements;
    // startLogin's parameters.
    LoginParameters login;
    // startDropboxTokenFlow's URL, as it was opened.
    QString url;
    friend bool operator==(const FileOpeningServiceFlow&, const FileOpeningServiceFlow&) = default;
};

using FileOpeningResult = std::variant<FileOpeningServiceFlow, FileOpeningServiceError>;

// Decides what the URLs and files the application is asked to open mean. GUI thread.
class FileOpeningServiceProtocol {
public:
    virtual ~FileOpeningServiceProtocol() = default;
    // `urls` are the texts as received (files as file URLs). The first decides the request. The
    // completion runs at most once, before the call returns; locker requests never call it.
    virtual void handleOpen(const QStringList& urls,
                            std::function<void(const FileOpeningResult&)> completion) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, FileOpeningServiceProtocol);
