/*
 * Gives the core's errors their type numbers and the exception class that carries them. A thrower
 * picks an enumerator and a text; the constructor passes both on with kCategory to CxException,
 * which computes the code, builds the text and logs it. The class adds no data of its own, so
 * handlers may catch it by its base and still read everything.
 */
#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxcore {

// Every error of the core's session, vaults records, locker operations and migrations
// (category 7): code 700000 + type. Logged at error level when made.
class CxCoreException : public cxexception::CxException {
public:
    // Each number is written out, so an entry added in the middle does not shift the others. The
    // enum is unscoped so that a value converts by itself to the std::uint32_t that CxException
    // takes.
    enum ErrorCodes : std::uint32_t {
        // Session, identity and facade basics.
        MissingUserUuid = 1000,
        MissingIdentityKeyId = 1001,
        MissingPublicKey = 1002,
        MissingPrivateKey = 1003,
        MissingToken = 1004,
        InvalidVersionFormat = 1005,
        NotInitialized = 1006,
        RenameToEmptyName = 1007,
        InvalidInputUUID = 1008,
        NoJournalFound = 1009,
        // An input value outside the range its parameter takes.
        InvalidInputValue = 1010,
        // Vaults items, locker records and the vaults tree.
        EmptyLockerResponse = 2000,
        JsonValueIsNotArray = 2001,
        // Type numbers are unique only within a category: 2002 is also KeyNotFound in
        // zkapi::ZkApiException. The full codes differ, 702002 here and 302002 there, so compare
        // errorCode() where both can arrive.
        MissingLockerItem = 2002,
        ItemDoesNotHaveAnOwner = 2003,
        TreeItemNotInitialized = 2004,
        FailedToParseJson = 2005,
        InvalidJsonString = 2006,
        InvalidUrl = 2007,
        InvalidResponseCode = 2008,
        TreeIsNotArrayOfNodes = 2009,
        TreeNodeIsNotAnObject = 2010,
        InvalidTreeType = 2011,
        InvalidSizeOfBase64Value = 2012,
        DuplicateNodePathDetected = 2013,
        InvalidJsonDataType = 2014,
        TreeNodeHasNoParent = 2015,
        TreeNodeHasParentReference = 2016,
        TreeFileNodeHasChildren = 2017,
        TreeRootNodeDoesNotExist = 2018,
        TreeMetadataContainsDuplicateNodeId = 2019,
        LockerAccessNotAllowed = 2020,
        NonVaultsV2TreeMetadataObject = 2021,
        SerializedTreeMetadataMismatch = 2022,
        LockerVersionNotSupported = 2023,
        NotOwnerOfLocker = 2024,
        B2BKeysNotProvided = 2025,
        MissingSalt = 2026,
        MissingPrivateSignature = 2027,
        MissingMasterpassword = 2028,
        InvalidItemType = 2029,
        MissingLockerName = 2030,
        LockerMarkedAsDeletedWhenCreated = 2031,
        EmptyJsonObject = 2032,
        EmptyVaultsItemItemKey = 2033,
        InvalidShareRole = 2034,
        MissingShareRole = 2035,
        NoRequiredPermission = 2036,
        ConflictResponseCode = 2037,
        InvalidTreeMetadataVersion = 2038,
        ItemKeyIsRequired = 2039,
        InvalidVersionOfLockerToMigrate = 2040,
        NoValidKeyToDecryptMetadata = 2041,
        NoValidTreeFound = 2042,
        CouldntDetermineV3LockerExistence = 2043,
        InvalidVolumeKey = 2044,
        // Locker synchronisation and offloaded files.
        FileContentChanged = 4000,
        NoCxsyncDirExist = 4001,
        UnexpectedLockerId = 4002,
        DownloadUrlIsMissing = 4003,
        FileKeyIsMissing = 4004,
        OffloadFileNeedsUploadInfo = 4005,
        SupportedInReadOnlyMode = 4006,
        FailedToRevertFileInReadOnly = 4007,
        SyncAlreadyRunning = 4008,
        // The file-system check.
        UnsupportedFilesystem = 6000,
        CannotDetectFilesystem = 6001,
        // Migration of first-generation lockers.
        FailedToDecryptLockerV1File = 7000,
        FailedToResolveDestination = 7001,
        TemporaryFileAlreadyExists = 7002,
        FailedToParseLocalFiles = 7003,
        DestinationDirectoryMissing = 7004,
    };

    // With types from 1000 to 7004 the codes run from 701000 to 707004, well short of 800000,
    // where category 8 would begin.
    static constexpr std::uint8_t kCategory = 7;

    // Logging happens here and not at the throw, so an exception that is built but never thrown
    // still leaves its lines in the log.
    CxCoreException(ErrorCodes code, std::string message);
};

}  // namespace cxcore
