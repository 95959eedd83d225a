#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiRequestable.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

// The members a request record of the components carries; what a record leaves unset answers
// the protocol's defaults.
struct RequestFields {
    RequestMethod method = RequestMethod::get;
    std::string path;
    std::optional<nlohmann::json> params;
    std::optional<nlohmann::json> paramsForItems;
    std::optional<QString> authTimestamp;
    std::optional<QString> authActionSignature;
    std::vector<std::string> dataSegments;
};

// The common body of the components' request records: an immutable value over its fields.
// Each record is a subclass of its own name, so that what is sent keeps the name it has on the
// wire side. Safe to read from any thread.
class ComponentRequest : public ApiRequestable {
public:
    explicit ComponentRequest(RequestFields fields) : m_fields(std::move(fields)) {}

    RequestMethod method() const override { return m_fields.method; }
    std::string path() const override { return m_fields.path; }
    std::optional<nlohmann::json> params() const override { return m_fields.params; }
    std::optional<nlohmann::json> paramsForItems() const override {
        return m_fields.paramsForItems;
    }
    std::optional<QString> authTimestamp() const override { return m_fields.authTimestamp; }
    std::optional<QString> authActionSignature() const override {
        return m_fields.authActionSignature;
    }
    std::vector<std::string> dataSegments() const override { return m_fields.dataSegments; }

    const RequestFields& fields() const { return m_fields; }

private:
    RequestFields m_fields;
};

// The JSON a body record writes, checked to be sendable: written out as text and read back, it
// must be one object (encodedObject) or an array of objects (encodedObjectArray). Anything else
// (text that is not UTF-8, another shape) throws CommonError jsonParsingFailed, so that nothing
// is sent rather than an empty body that a tolerant service would take.
nlohmann::json checkedObject(const nlohmann::json& value);
nlohmann::json checkedObjectArray(const nlohmann::json& value);

template <class Record>
nlohmann::json encodedObject(const Record& record) {
    return checkedObject(api::writeValue(record));
}

template <class Record>
nlohmann::json encodedObjectArray(const std::vector<Record>& records) {
    return checkedObjectArray(api::writeValue(records));
}

}  // namespace cofferix
