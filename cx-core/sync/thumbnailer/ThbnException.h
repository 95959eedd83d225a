#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace thumbnailer {

// Every failure of making a thumbnail (category 2): code 200000 + type, logged at error level
// when made. The application's error enumeration knows every type below under the same name,
// also those no Linux source raises.
class ThbnException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        FailedInitCoInitializeex = 100,
        FailedGetEncoderSize = 101,
        FailedCreateStream = 102,
        FailedSaveBmp = 103,
        FailedGetGlobalFromStream = 104,
        ThumbnailSizeZero = 105,
        ThumbnailTooLarge = 106,
        FailedLockIcon = 107,
        FailedUnlockIcon = 108,
        FailedAddThumbnailToList = 109,
        FailedGenerateHIcon = 110,
        FailedInitShell = 111,
        FailedBindToIThumbnailProvider = 112,
        FailedGetThumbnail = 113,
        FailedMemAlloc = 114,
        FailedCreateImageList = 115,
        FailedGdiplusStartup = 116,
        FailedGetImgEncoder = 117,
        ImgCodecInfoNotFound = 118,
        UnsupportedFileTypeForThumbnail = 119,
        FailedToAllocateDefaultIconFilePath = 200,
        FailedToAllocateDefaultIconFileUrl = 201,
        FailedQLToGenerateThumbnail = 202,
        FailedToCreateThumbnailProperties = 203,
        FailedToCreateThumbnailData = 204,
        FailedToCreateThumbnailDestination = 205,
        FailedToSaveThumbnailToDestination = 206,
        FileNotFound = 300,
    };

    static constexpr std::uint8_t kCategory = 2;

    ThbnException(ErrorCodes code, std::string message);
};

}  // namespace thumbnailer
