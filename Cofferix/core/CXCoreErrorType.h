/*
 * Defines the core's error codes as one macro table and derives the enumeration from it by passing
 * in a macro that is applied to every row. The implementation applies a second macro to the same
 * table to build its look-up rows, so a new row reaches both without being written twice. The
 * count further down is kept by hand and has to grow with each row. The numbers are also a stored
 * format and the keys of user texts, so changing one affects saved errors and the string table,
 * while a name appears only in code and logs.
 */
#pragma once

#include <cstdint>
#include <optional>

namespace cofferix {

// The core library's error codes (category × 100000 + type), one row each. The enumeration, the
// code look-up and the stored form all come from this one table.
#define CX_CORE_ERROR_TYPES(X)                                   \
    /* cryptography */                                           \
    X(cryptoInvalidPasswordLength, 101000)                       \
    X(cryptoInvalidXchachaEncryptedDataLength, 101001)           \
    X(cryptoInvalidSealedBoxEncryptedDataLength, 101002)         \
    X(cryptoInvalidHexStringLength, 101004)                      \
    X(cryptoInvalidHexByte, 101005)                              \
    X(cryptoInvalidKeyInputLength, 101006)                       \
    X(cryptoFailedToDecodeBase64, 102000)                        \
    X(cryptoSealedBoxEncryptionFailed, 102001)                   \
    X(cryptoXchachaEncryptionFailed, 102002)                     \
    X(cryptoSealedBoxDecryptionFailed, 102003)                   \
    X(cryptoXchachaDecryptionFailed, 102004)                     \
    X(cryptoEd25519ToX25519PublicKeyConversionFailed, 102005)    \
    X(cryptoEd25519ToX25519PrivateKeyConversionFailed, 102006)   \
    X(cryptoHashingFailed, 102007)                               \
    X(cryptoKeyGenerationFailed, 102008)                         \
    X(cryptoStringSigningFailure, 102009)                        \
    X(cryptoAESGCMEncryptionFailed, 102010)                      \
    X(cryptoAESGCMDecryptionFailed, 102011)                      \
    X(cryptoSHA1CalculationFailed, 102012)                       \
    X(cryptoMD5CalculationFailed, 102013)                        \
    X(cryptoRSADecryptionFailed, 102014)                         \
    X(cryptoRSAEncryptionFailed, 102015)                         \
    X(cryptoRSAGenerationFailed, 102016)                         \
    /* JSON */                                                   \
    X(cxJsonInvalidJsonDataType, 1001000)                        \
    X(cxJsonEmptyJsonObject, 1001001)                            \
    X(cxJsonInvalidJsonString, 1001002)                          \
    X(cxJsonMissingAclsKey, 1001003)                             \
    X(cxJsonMissingAvailableKey, 1001004)                        \
    X(cxJsonMissingChecksumKey, 1001005)                         \
    X(cxJsonMissingConfigVersionKey, 1001006)                    \
    X(cxJsonMissingContainerEncryptionSecretKeyKey, 1001007)     \
    X(cxJsonMissingContainerSigningSecretKeyKey, 1001008)        \
    X(cxJsonMissingCryptoVersionKey, 1001009)                    \
    X(cxJsonMissingCreatedAtKey, 1001010)                        \
    X(cxJsonMissingDekInfoKey, 1001011)                          \
    X(cxJsonMissingDeletedAtKey, 1001012)                        \
    X(cxJsonMissingDownloadUrlKey, 1001013)                      \
    X(cxJsonMissingDownloadsKey, 1001014)                        \
    X(cxJsonMissingEditorIdentityKeyIdKey, 1001015)              \
    X(cxJsonMissingEditorSignatureKey, 1001016)                  \
    X(cxJsonMissingEmailKey, 1001017)                            \
    X(cxJsonMissingEncryptedItemPrivateKeyKey, 1001018)          \
    X(cxJsonMissingEncryptedSecretKeyKey, 1001019)               \
    X(cxJsonMissingEncryptedSecretPrivateKeyKey, 1001020)        \
    X(cxJsonMissingEncryptedValueKeyKey, 1001021)                \
    X(cxJsonMissingFolderIdKey, 1001022)                         \
    X(cxJsonMissingIconsKey, 1001023)                            \
    X(cxJsonMissingIdKey, 1001024)                               \
    X(cxJsonMissingIdentityKeyItemDeletedAtKey, 1001025)         \
    X(cxJsonMissingIsDeletedKey, 1001026)                        \
    X(cxJsonMissingItemAclsKey, 1001027)                         \
    X(cxJsonMissingItemDeletedAtKey, 1001028)                    \
    X(cxJsonMissingItemIdKey, 1001029)                           \
    X(cxJsonMissingItemKeyKey, 1001030)                          \
    X(cxJsonMissingItemSecretSignatureKey, 1001031)              \
    X(cxJsonMissingItemSignatureKey, 1001032)                    \
    X(cxJsonMissingItemVersionsKey, 1001033)                     \
    X(cxJsonMissingItemsArray, 1001034)                          \
    X(cxJsonMissingIvKey, 1001035)                               \
    X(cxJsonMissingKeyKey, 1001036)                              \
    X(cxJsonMissingKeysKey, 1001037)                             \
    X(cxJsonMissingLastUsedAtKey, 1001038)                       \
    X(cxJsonMissingLimitKey, 1001039)                            \
    X(cxJsonMissingLockerIdKey, 1001040)                         \
    X(cxJsonMissingMarkedForDeletionKey, 1001041)                \
    X(cxJsonMissingMetadataKey, 1001042)                         \
    X(cxJsonMissingModTimeKey, 1001043)                          \
    X(cxJsonMissingNameKey, 1001044)                             \
    X(cxJsonMissingNextCloudObjectDownloadsKey, 1001045)         \
    X(cxJsonMissingObjectIdKey, 1001046)                         \
    X(cxJsonMissingObjectsKey, 1001047)                          \
    X(cxJsonMissingOrganizationUuidKey, 1001048)                 \
    X(cxJsonMissingOrganizationUserStatusKey, 1001049)           \
    X(cxJsonMissingPaginationNumberKey, 1001050)                 \
    X(cxJsonMissingPartNumberKey, 1001051)                       \
    X(cxJsonMissingUploadPartsKey, 1001052)                      \
    X(cxJsonMissingPathKey, 1001053)                             \
    X(cxJsonMissingPendingSharesKey, 1001054)                    \
    X(cxJsonMissingPublicKeyKey, 1001055)                        \
    X(cxJsonMissingSecretEditorSignatureKey, 1001056)            \
    X(cxJsonMissingSecretKey, 1001057)                           \
    X(cxJsonMissingSecretPublicKeyKey, 1001058)                  \
    X(cxJsonMissingSecretSharerSignatureKey, 1001059)            \
    X(cxJsonMissingSecretSignatureKey, 1001060)                  \
    X(cxJsonMissingSecretVersionKey, 1001061)                    \
    X(cxJsonMissingShardUrlKey, 1001062)                         \
    X(cxJsonMissingSharerEmailKey, 1001063)                      \
    X(cxJsonMissingSharerIdentityIdKey, 1001064)                 \
    X(cxJsonMissingSharerOrganizationUserStatusKey, 1001065)     \
    X(cxJsonMissingSharerSignatureKey, 1001066)                  \
    X(cxJsonMissingSharerUserIdKey, 1001067)                     \
    X(cxJsonMissingSignatureKey, 1001068)                        \
    X(cxJsonMissingSizeKey, 1001069)                             \
    X(cxJsonMissingStatusKey, 1001070)                           \
    X(cxJsonMissingTagKey, 1001071)                              \
    X(cxJsonMissingTreeKey, 1001072)                             \
    X(cxJsonMissingTypeKey, 1001073)                             \
    X(cxJsonMissingUpdatedAtKey, 1001074)                        \
    X(cxJsonMissingUploadIdKey, 1001075)                         \
    X(cxJsonMissingUploadedObjectIdKey, 1001076)                 \
    X(cxJsonMissingUploadedObjectsKey, 1001077)                  \
    X(cxJsonMissingUploadsKey, 1001078)                          \
    X(cxJsonMissingUrlKey, 1001079)                              \
    X(cxJsonMissingUsedKey, 1001080)                             \
    X(cxJsonMissingUserIdKey, 1001081)                           \
    X(cxJsonMissingValueKey, 1001082)                            \
    X(cxJsonMissingValueSecretSignatureKey, 1001083)             \
    X(cxJsonMissingValueSignatureKey, 1001084)                   \
    X(cxJsonMissingValueVersionKey, 1001085)                     \
    X(cxJsonMissingVersionKey, 1001086)                          \
    X(cxJsonMissingVolumeKeyKey, 1001087)                        \
    X(cxJsonVaultsV2MissingIdentityIdKey, 1001088)               \
    X(cxJsonMissingkUploadableObjectsKey, 1001089)               \
    X(cxJsonMissingNextKey, 1001090)                             \
    X(cxJsonMissingNextcloudPath, 1001091)                       \
    X(cxJsonMissingCloudStorageItemKey, 1001092)                 \
    /* thumbnails */                                             \
    X(thbnFailedInitCoInitializeex, 200100)                      \
    X(thbnFailedGetEncoderSize, 200101)                          \
    X(thbnFailedCreateStream, 200102)                            \
    X(thbnFailedSaveBmp, 200103)                                 \
    X(thbnFailedGetGlobalFromStream, 200104)                     \
    X(thbnThumbnailSizeZero, 200105)                             \
    X(thbnThumbnailTooLarge, 200106)                             \
    X(thbnFailedLockIcon, 200107)                                \
    X(thbnFailedUnlockIcon, 200108)                              \
    X(thbnFailedAddThumbnailToList, 200109)                      \
    X(thbnFailedGenerateHIcon, 200110)                           \
    X(thbnFailedInitShell, 200111)                               \
    X(thbnFailedBindToIThumbnailProvider, 200112)                \
    X(thbnFailedGetThumbnail, 200113)                            \
    X(thbnFailedMemAlloc, 200114)                                \
    X(thbnFailedCreateImageList, 200115)                         \
    X(thbnFailedGdiplusStartup, 200116)                          \
    X(thbnFailedGetImgEncoder, 200117)                           \
    X(thbnImgCodecInfoNotFound, 200118)                          \
    X(thbnUnsupportedFileTypeForThumbnail, 200119)               \
    X(thbnFailedToAllocateDefaultIconFilePath, 200200)           \
    X(thbnFailedToAllocateDefaultIconFileUrl, 200201)            \
    X(thbnFailedQLToGenerateThumbnail, 200202)                   \
    X(thbnFailedToCreateThumbnailProperties, 200203)             \
    X(thbnFailedToCreateThumbnailData, 200204)                   \
    X(thbnFailedToCreateThumbnailDestination, 200205)            \
    X(thbnFailedToSaveThumbnailToDestination, 200206)            \
    X(thbnFileNotFound, 200300)                                  \
    /* vaults API records */                                     \
    X(zkApiInvalidRecoveryKeySize, 301000)                       \
    X(zkApiSignatureValidationFailed, 302000)                    \
    X(zkApiParsingError, 302001)                                 \
    X(zkApiKeyNotFound, 302002)                                  \
    X(zkApiFailedToReadTime, 303000)                             \
    X(zkApiFailedToConvertTime, 303001)                          \
    X(zkApiInvalidResponseCode, 304001)                          \
    X(zkApiInvalidJsonString, 304002)                            \
    /* sync engine */                                            \
    X(cxSyncUnableToGetFileRecordsFromSQLDatabase, 400000)       \
    X(cxSyncFailedToCommitToDatabase, 400001)                    \
    X(cxSyncUnexecptedDuplicateRemoteTask, 400002)               \
    X(cxSyncFailedToIterateDirectory, 400020)                    \
    X(cxSyncUnsupportedFileType, 400021)                         \
    X(cxSyncFileNameConflict, 400030)                            \
    X(cxSyncUnexpectedParent, 400031)                            \
    X(cxSyncUnexpectedPredecessor, 400032)                       \
    X(cxSyncUnexpectedLocalId, 400033)                           \
    X(cxSyncTxnFileNeeded, 400034)                               \
    X(cxSyncTxnFileUnexpectedChecksum, 400035)                   \
    X(cxSyncTooManyConflictedFiles, 400036)                      \
    X(cxSyncForbiddenReuseOfNodeID, 400037)                      \
    X(cxSyncNodeNotFound, 400050)                                \
    X(cxSyncParentNodeNotFound, 400051)                          \
    X(cxSyncParentMarkedAsDeleted, 400052)                       \
    X(cxSyncParentNodeDeleted, 400053)                           \
    X(cxSyncDestinationNodeExists, 400054)                       \
    X(cxSyncNodeNotDirectory, 400055)                            \
    X(cxSyncNodeNotFile, 400056)                                 \
    X(cxSyncDuplicateIdDetectedForNewNode, 400057)               \
    X(cxSyncNodeConflict, 400058)                                \
    X(cxSyncUploadInfoNeeded, 400070)                            \
    X(cxSyncChecksumExpected, 400071)                            \
    X(cxSyncParentNotExistInTreeMetadata, 400072)                \
    X(cxSyncPredecessorChanged, 400073)                          \
    X(cxSyncPredecessorDifferentType, 400074)                    \
    X(cxSyncFileRecordMissingInformations, 400080)               \
    X(cxSyncTreeNodeMissingInformations, 400081)                 \
    X(cxSyncFileNotInSync, 400090)                               \
    X(cxSyncOffloadNotInSync, 400091)                            \
    X(cxSyncOnloadNotInSync, 400092)                             \
    X(cxSyncCouldNotUpdateVexoAttr, 400093)                      \
    X(cxSyncFailedToMigrateJournal, 400100)                      \
    X(cxSyncNoWritePermission, 400110)                           \
    /* network */                                                \
    X(cxNetCurlGlobalInit, 501000)                               \
    X(cxNetCurlEasyInit, 501001)                                 \
    X(cxNetCurlInternalError, 501002)                            \
    X(cxNetCurlMultiInit, 501003)                                \
    X(cxNetCurlMultiInternalError, 501004)                       \
    X(cxNetInvalidUrl, 502000)                                   \
    X(cxNetAuthNotSet, 502001)                                   \
    X(cxNetRequestChunkSizeMismatch, 503000)                     \
    X(cxNetInvalidChunkSizeRequested, 503001)                    \
    X(cxNetBadRequest, 504400)                                   \
    X(cxNetUnauthorized, 504401)                                 \
    X(cxNetForbidden, 504403)                                    \
    X(cxNetNotFound, 504404)                                     \
    X(cxNetRequestTimeout, 504408)                               \
    X(cxNetConflict, 504409)                                     \
    X(cxNetTooManyRequests, 504429)                              \
    X(cxNetInternalServerError, 504500)                          \
    X(cxNetNotImplemented, 504501)                               \
    X(cxNetBadGateway, 504502)                                   \
    X(cxNetServiceUnavailable, 504503)                           \
    X(cxNetInvalidResponseCode, 504999)                          \
    /* identifiers */                                            \
    X(uuidInvalidStringLength, 600000)                           \
    X(uuidInvalidStringFormat, 600001)                           \
    X(uuidInvalidByte, 600002)                                   \
    /* core facade */                                            \
    X(cxCoreMissingUserUuid, 701000)                             \
    X(cxCoreMissingIdentityKeyId, 701001)                        \
    X(cxCoreMissingPublicKey, 701002)                            \
    X(cxCoreMissingPrivateKey, 701003)                           \
    X(cxCoreMissingToken, 701004)                                \
    X(cxCoreInvalidVersionFormat, 701005)                        \
    X(cxCoreNotInitialized, 701006)                              \
    X(cxCoreRenameToEmptyName, 701007)                           \
    X(cxCoreInvalidInputUUID, 701008)                            \
    X(cxCoreNoJournalFound, 701009)                              \
    X(cxCoreEmptyLockerResponse, 702000)                         \
    X(cxCoreJsonValueIsNotArray, 702001)                         \
    X(cxCoreMissingLockerItem, 702002)                           \
    X(cxCoreItemDoesNotHaveAnOwner, 702003)                      \
    X(cxCoreTreeItemNotInitialized, 702004)                      \
    X(cxCoreFailedToParseJson, 702005)                           \
    X(cxCoreInvalidJsonString, 702006)                           \
    X(cxCoreInvalidUrl, 702007)                                  \
    X(cxCoreInvalidResponseCode, 702008)                         \
    X(cxCoreTreeIsNotArrayOfNodes, 702009)                       \
    X(cxCoreTreeNodeIsNotAnObject, 702010)                       \
    X(cxCoreInvalidTreeType, 702011)                             \
    X(cxCoreInvalidSizeOfBase64Value, 702012)                    \
    X(cxCoreDuplicateNodePathDetected, 702013)                   \
    X(cxCoreInvalidJsonDataType, 702014)                         \
    X(cxCoreTreeNodeHasNoParent, 702015)                         \
    X(cxCoreTreeNodeHasParentReference, 702016)                  \
    X(cxCoreTreeFileNodeHasChildren, 702017)                     \
    X(cxCoreTreeRootNodeDoesNotExist, 702018)                    \
    X(cxCoreTreeMetadataContainsDuplicateNodeId, 702019)         \
    X(cxCoreLockerAccessNotAllowed, 702020)                      \
    X(cxCoreNonVaultsV2TreeMetadataObject, 702021)               \
    X(cxCoreSerializedTreeMetadataMismatch, 702022)              \
    X(cxCoreLockerVersionNotSupported, 702023)                   \
    X(cxCoreNotOwnerOfLocker, 702024)                            \
    X(cxCoreB2BKeysNotProvided, 702025)                          \
    X(cxCoreMissingSalt, 702026)                                 \
    X(cxCoreMissingPrivateSignature, 702027)                     \
    X(cxCoreMissingMasterpassword, 702028)                       \
    X(cxCoreInvalidItemType, 702029)                             \
    X(cxCoreMissingLockerName, 702030)                           \
    X(cxCoreLockerMarkedAsDeletedWhenCreated, 702031)            \
    X(cxCoreEmptyJsonObject, 702032)                             \
    X(cxCoreEmptyVaultsItemItemKey, 702033)                      \
    X(cxCoreInvalidShareRole, 702034)                            \
    X(cxCoreMissingShareRole, 702035)                            \
    X(cxCoreNoRequiredPermission, 702036)                        \
    X(cxCoreConflictResponseCode, 702037)                        \
    X(cxCoreInvalidTreeMetadataVersion, 702038)                  \
    X(cxCoreItemKeyIsRequired, 702039)                           \
    X(cxCoreInvalidVersionOfLockerToMigrate, 702040)             \
    X(cxCoreNoValidKeyToDecryptMetadata, 702041)                 \
    X(cxCoreNoValidTreeFound, 702042)                            \
    X(cxCoreCouldntDetermineV3LockerExistence, 702043)           \
    X(cxCoreInvalidVolumeKey, 702044)                            \
    X(cxCoreFileContentChanged, 704000)                          \
    X(cxCoreNoCxsyncDirExist, 704001)                            \
    X(cxCoreUnexpectedLockerId, 704002)                          \
    X(cxCoreDownloadUrlIsMissing, 704003)                        \
    X(cxCoreFileKeyIsMissing, 704004)                            \
    X(cxCoreOffloadFileNeedsUploadInfo, 704005)                  \
    X(cxCoreSupportedInReadOnlyMode, 704006)                     \
    X(cxCoreFailedToRevertFileInReadOnly, 704007)                \
    X(cxCoreUnsupportedFilesystem, 706000)                       \
    X(cxCoreCannotDetectFilesystem, 706001)                      \
    X(cxCoreFailedToDecryptLockerV1File, 707000)                 \
    X(cxCoreFailedToResolveDestination, 707001)                  \
    X(cxCoreTemporaryFileAlreadyExists, 707002)                  \
    /* file system */                                            \
    X(filesystemInvalidAbsolutePath, 800000)                     \
    X(filesystemInvalidRelativePath, 800001)                     \
    X(filesystemNotRelativeToEachOther, 800002)                  \
    X(filesystemInvalidFilename, 800003)                         \
    X(filesystemPathTooLong, 800004)                             \
    X(filesystemFileFailedToOpen, 800010)                        \
    X(filesystemFileFailedToCreate, 800011)                      \
    X(filesystemFileAccessViolation, 800012)                     \
    X(filesystemFileDoesNotExist, 800013)                        \
    X(filesystemFileNoAccess, 800014)                            \
    X(filesystemFileIsDirectory, 800015)                         \
    X(filesystemFileAlreadyExist, 800016)                        \
    X(filesystemFileForbiddenFlagsCombination, 800017)           \
    X(filesystemFileTypeFailure, 800018)                         \
    X(filesystemNoSymLinkSupport, 800020)                        \
    X(filesystemNoSpecialFileSupport, 800021)                    \
    X(filesystemNoFileHandleExist, 800022)                       \
    X(filesystemFailedToGetFileInfo, 800030)                     \
    X(filesystemFailedToSetFileTime, 800031)                     \
    X(filesystemFailedReadFile, 800040)                          \
    X(filesystemFailedToIterateDirectory, 800050)                \
    X(filesystemFailedToRename, 800060)                          \
    X(filesystemFailedToRemove, 800061)                          \
    X(filesystemFailedToRemoveAll, 800062)                       \
    X(filesystemFailedToCreateDirectory, 800063)                 \
    X(filesystemUsedByAnotherProcess, 800064)                    \
    X(filesystemFailedToWipeOutFileContent, 800065)              \
    X(filesystemFailedToCopy, 800066)                            \
    X(filesystemXAttrNotSupported, 800080)                       \
    X(filesystemXAttrOperationFailed, 800081)                    \
    X(filesystemFailedToGetVolumePath, 800090)                   \
    X(filesystemFailedToRetrieveVolumeInfo, 800091)              \
    X(filesystemFailedToRetrieveDiskFreeSpace, 800092)           \
    X(filesystemFailedToQueryStorageProperty, 800093)            \
    /* cloud storage */                                          \
    X(cxCloudstorageFailedToSendFilesToCloudStorage, 901000)     \
    X(cxCloudstorageInvalidCloudStorageResponse, 901001)         \
    X(cxCloudstorageFailedToParseFromProtobufStream, 901002)     \
    X(cxCloudstorageDownloadFromInvalidStorageRequested, 901003) \
    X(cxCloudstorageNoRequiredSpaceToUploadFiles, 901004)        \
    X(cxCloudstorageFailedToPerformUpload, 901005)               \
    X(cxCloudstorageFailedToPerformDownload, 901006)

// An enumerator's value is the core's own number, so converting to a code needs no search. The
// opposite direction does: with a fixed underlying type any 32-bit number can be cast to this
// type, listed or not, so a number from outside should go through coreErrorTypeFromCode or
// coreErrorTypeOrUnknown. The fixed type holds the largest code, 1001092, as well as the negative
// `unknown`.
enum class CXCoreErrorType : std::int32_t {
// Turns one row into one enumerator: X(cxNetUnauthorized, 504401) becomes `cxNetUnauthorized =
// 504401,`. That number splits into category 5 and type 4401, as 5 × 100000 + 4401. The comma
// belongs to the macro because the rows have no separator of their own, and it also lets `unknown`
// follow the last row.
#define CX_CORE_ERROR_TYPE_CASE(name, code) name = code,
    // The whole table is one logical line held together by backslashes. A new row needs one at its
    // end unless it is the last, and notes between rows must use the block form, since a line
    // comment would swallow the rows after it. A name used twice fails to compile here, but a code
    // used twice does not; the assertion beside the look-up rows catches that.
    CX_CORE_ERROR_TYPES(CX_CORE_ERROR_TYPE_CASE)
#undef CX_CORE_ERROR_TYPE_CASE
    // Every code the table does not list.
    unknown = -1,
};

// The number of listed codes, `unknown` not counted.
inline constexpr int kCXCoreErrorTypeListedCount = 320;

// The case of a listed code, `unknown` for -1, none for any other code.
std::optional<CXCoreErrorType> coreErrorTypeFromCode(std::int32_t code);
// The case of the code, `unknown` when the table lacks it.
CXCoreErrorType coreErrorTypeOrUnknown(std::int32_t code);
// The inverse of coreErrorTypeFromCode for listed cases and for `unknown`, which gives -1. This
// number is what CXCoreErrorInfo::toJson stores and what the user's text is looked up by. Being
// constexpr, it can also be used in constant expressions.
constexpr std::int32_t coreErrorCode(CXCoreErrorType type) {
    // A scoped enumeration does not convert to an integer by itself, hence the cast. It loses
    // nothing, as the target is the enumeration's underlying type.
    return static_cast<std::int32_t>(type);
}
// The case's name as written in the table ("cxNetUnauthorized").
const char* coreErrorTypeName(CXCoreErrorType type);

}  // namespace cofferix
