#pragma once

#include <memory>

#include "internal/cryptocore/CryptoCore.h"
#include "internal/tlog/Log.h"

namespace cofferix_fuzz {

// The crypto core of the cipher targets, made once: a fixed key, so that seeds made with it
// decrypt. Warnings about bad input are switched off; they would only slow the run down.
inline cryptfs::cryptocore::CryptoCore& fixedKeyCore() {
    static const std::unique_ptr<cryptfs::cryptocore::CryptoCore> core = [] {
        cryptfs::tlog::warnLog.Enabled = false;
        const cryptfs::Bytes key(32, 0x42);
        return std::move(cryptfs::cryptocore::CryptoCore::New(
                             key, cryptfs::cryptocore::BackendEvpGcm, 128, true, false)
                             .value);
    }();
    return *core;
}

}  // namespace cofferix_fuzz
