/*
 * Turns lists of cloud file records into JSON and back, through one encrypted entry for each kind
 * of list. Reading is done at once with a key from the caller, while saving waits for the gate to
 * deliver the key and encodes and writes in that callback. Both derive an entry key from the
 * identity key first, and the errors they catch end in the log, not with the caller. Nothing here
 * changes after construction, so no lock is taken.
 */
#include "storage/user/CloudEncryptedListStorageHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {
namespace {

std::string word(bool type) {
    return type ? "onload" : "offload";
}

std::vector<CloudFileModel> decodeList(const CXSecretBytes& plain) {
    std::vector<CloudFileModel> list;
    for (const QJsonValue& element : entryJsonArray(plain)) {
        auto model =
            element.isObject() ? CloudFileModel::fromJson(element.toObject()) : std::nullopt;
        if (!model) {
            // One bad element rejects the whole list: of three elements with a number in second
            // place, decrypt() returns none, not the two good ones.
            throw EntryContentError("an element of the stored list is not a cloud file record");
        }
        list.push_back(std::move(*model));
    }
    return list;
}

QByteArray encodeList(const std::vector<CloudFileModel>& list) {
    QJsonArray array;
    for (const CloudFileModel& model : list) {
        array.append(model.toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace

// Members are initialised in the order of their declaration, so m_onloaded copies the storage
// pointer before m_offloaded moves it away. Swapping the two declarations would hand m_onloaded an
// empty pointer.
CloudEncryptedListStorageHelper::CloudEncryptedListStorageHelper(
    QString userId, std::shared_ptr<SecretKeyGate> gate, std::shared_ptr<PersistentStorage> storage,
    vexo::Logger& logger)
    : m_gate(std::move(gate)),
      m_userId(std::move(userId)),
      m_onloaded(storage, defaultsKeys::onloadedList),
      m_offloaded(std::move(storage), defaultsKeys::offloadedList),
      m_logger(logger) {}

std::shared_ptr<CloudEncryptedListStorageHelper> CloudEncryptedListStorageHelper::create(
    QString userId, std::shared_ptr<SecretKeyGate> gate, std::shared_ptr<PersistentStorage> storage,
    vexo::Logger& logger) {
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared pointer, since save() relies on weak_from_this() and would otherwise store nothing.
    return std::shared_ptr<CloudEncryptedListStorageHelper>(new CloudEncryptedListStorageHelper(
        std::move(userId), std::move(gate), std::move(storage), logger));
}

std::vector<CloudFileModel> CloudEncryptedListStorageHelper::decrypt(
    bool type, const CXSecretBytes& secretKey) const {
    try {
        const CXSecretBytes entryKey = entries(type).entryKey(secretKey);
        const auto plain =
            entries(type).read(m_userId, entryKey, UserEntryCipher::MapReading::bytesOnly);
        // Without plain text the result is an empty list and no log line, so a caller cannot tell
        // this case from a stored empty list.
        return plain ? decodeList(*plain) : std::vector<CloudFileModel>();
    } catch (const CommonError& error) {
        m_logger.error("Failed to decrypt " + word(type) +
                       " list, error: " + error.errorDescription().toStdString());
    } catch (const EntryContentError& error) {
        m_logger.error("Failed to decrypt " + word(type) + " list, error: " + error.what());
    }
    return {};
}

void CloudEncryptedListStorageHelper::save(std::vector<CloudFileModel> list, bool ofType) {
    // The callback owns the list, so what gets stored is the list as it was at the call, whatever
    // the caller saves or changes before the key arrives.
    m_gate->requestSecretKey(dispatch::main(), [weak = weak_from_this(), list = std::move(list),
                                                ofType](const CXSecretBytes& key) {
        if (const auto self = weak.lock()) {
            self->store(list, ofType, key);
        }
    });
}

void CloudEncryptedListStorageHelper::store(const std::vector<CloudFileModel>& list, bool type,
                                            const CXSecretBytes& key) const {
    try {
        // An empty list becomes "[]" and is written like any other; the entry is not removed.
        const QByteArray json = encodeList(list);
        const CXSecretBytes entryKey = entries(type).entryKey(key);
        // A cipher that gives nothing stores nothing, silently.
        (void)entries(type).write(m_userId, entryKey, byteSpan(json));
    } catch (const CommonError& error) {
        m_logger.error("Failed to save " + word(type) +
                       " list, error: " + error.errorDescription().toStdString());
    }
}

}  // namespace cofferix
