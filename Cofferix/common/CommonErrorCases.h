#pragma once

// The cases of CommonError that carry no value, in their order, each with its fixed message.
// X(case, message)
#define CX_COMMON_ERROR_PLAIN_CASES(X)                                                            \
    X(derivePasswordFailed, "Error - Failed to derive password")                                  \
    X(generateRandomBytesFailed, "Error - Failed to generate random bytes")                       \
    X(encryptKeyFailed, "Error - Failed to encrypt key")                                          \
    X(decryptKeyFailed, "Master password is incorrect")                                           \
    X(decryptBlobFailed, "Error - Failed to decrypt blob")                                        \
    X(convertToBinFailed, "Error - Failed convert base64 to bin")                                 \
    X(convertBytesToStringFailed, "Error - Failed to convert bytes to string")                    \
    X(keyImportFailed, "Error - Importing key failed")                                            \
    X(generatingKeyPairFailed, "Error - Failed to generate key pair")                             \
    X(convertPublicKeyFailed, "Error - Failed to convert public key")                             \
    X(convertPrivateKeyFailed, "Error - Failed to convert private key")                           \
    X(generateContainerKeysFailed, "Error - Failed to generate container config keys")            \
    X(apiUrlMalformed, "Error - api url malformed")                                               \
    X(jsonParsingFailed, "Error - parsing json failed")                                           \
    X(userNotFound, "Error - could not read current user")                                        \
    X(configParsingFailed, "Error - could not read config file")                                  \
    X(noAccessToLocker, "Looks like you don’t have access to this Locker.")                       \
    X(lockerNotFound, "Failed to get locker")                                                     \
    X(mountingFailed, "Error - could not mount locker")                                           \
    X(lockerInLockerUnsupported, "You cannot put locker files into another locker.")              \
    X(lockerConfigVersionNotExist, "Error - unable to determine locker config version.")          \
    X(appInLockerUnsupported, "You cannot put application files into locker.")                    \
    X(wrongLockerState, "Locker is not mounted")                                                  \
    X(unknown, "Error - Unknown")                                                                 \
    X(itemCreationFailed, "Error - Failed create item")                                           \
    X(itemsMigrationFailed, "Error - Failed to migrate items")                                    \
    X(failedToEncryptOptionItem, "Error - Failed to encrypt option item")                         \
    X(failedToDecryptOptionItem, "Error - Failed to decrypt option item")                         \
    X(failedToDecodeOptionItem, "Error - Failed to decode option item")                           \
    X(blobCreationFailed, "Error - Failed to create blob")                                        \
    X(blobSignatureFailed, "Error - Failed to sign blob")                                         \
    X(signatureValidationFailed, "Error - Failed to validate signature")                          \
    X(wrongDekInfo, "Error - Failed to decode user keychain")                                     \
    X(failedToSealMessage, "Failed to encrypt message")                                           \
    X(failedToDecryptMessage, "Failed to decrypt message")                                        \
    X(failedToConvertToString, "Failed to convert to basic string")                               \
    X(failedToDecryptFolderItem, "Error - Failed to decrypt folder item")                         \
    X(storeUsageBytesFailed, "Error - Failed to store usage bytes")                               \
    X(lockerCreationFailed, "Failed to create locker")                                            \
    X(lockerConversionFailed, "Error - failed to convert locker. Please try again")               \
    X(failedToGetAccessToken, "Error - Failed to get token for dropbox")                          \
    X(dropboxDirectoryCreationFailed, "Error - Failed to create directory in dropbox")            \
    X(fileUploadFailed, "Error - Failed to upload files to dropbox")                              \
    X(downloadLinkProcessFailed, "Error - Failed to download link")                               \
    X(failedToDecode, "Error - failed to decode")                                                 \
    X(notEnoughSpaceInDropbox, "There’s not enough space in your Dropbox storage.")               \
    X(notAuthorizedDropboxClient, "Error - Dropbox user is not authorized")                       \
    X(copyCanceled, "Error - copy operation canceled")                                            \
    X(lockerAlreadyMounted, "Error - locker is already mounted")                                  \
    X(tokenNotFound, "Error - token not found. Logging user out.")                                \
    X(tokenNotValid, "Error - token not valid.")                                                  \
    X(missingParamsForTokenFetch,                                                                 \
      "Error - login session is not valid any more. Please login again")                          \
    X(identityNotFound, "Error - identity not found")                                             \
    X(identityPublicKeyNotFound, "Error - identity public key not found")                         \
    X(identityAndIdentityKeysNotFound, "Failed to get identity and identity keys")                \
    X(identityIdNotFound, "Failed to get identity id")                                            \
    X(cloudKeysNotFound, "Error - could not find cloud keys")                                     \
    X(cloudKeysEncryptionFailed, "Error - failed to encrypt cloud keys")                          \
    X(signSignatureFailed, "Error - Failed to sign signature")                                    \
    X(noItems, "Error - there are no items to create")                                            \
    X(itemAlreadyExist, "Error - item already exists")                                            \
    X(itemNotFound, "Error - item not found (looks like you don’t have access to this Locker)")   \
    X(keychainNotFound, "Error - user keychain not found")                                        \
    X(updateSubscriptionExpirationInfo, "Error - Failed to update subscription expiration info.") \
    X(failedToUpdateUser, "Error - Failed to update user")                                        \
    X(isNotDirectory, "Error - destination path is not a directory")                              \
    X(fileAlreadyExists, "Error - file with such name already exists")                            \
    X(failedToEncryptRecentLockerList, "Failed to encrypt recent locker list")                    \
    X(rootFolderNotFound, "Error - failed to get root folder")                                    \
    X(organizationKeyNotFound, "Error - failed to get organization key")                          \
    X(failedToDecryptRootPrivateKey, "Error - failed to decrypt root private key")                \
    X(notHTTPURLResponse, "Error - not HTTPURLResponse")                                          \
    X(invalidResponseData, "Error - invalid response data")                                       \
    X(unauthorized, "Error - unable to retrieve data")                                            \
    X(invalidURL, "Error - invalid URL")                                                          \
    X(invalidType, "Decode error - invalid type")                                                 \
    X(failedToGenerateRecoveryKey, "Error - failed to generate recovery key")                     \
    X(failedToGenerateIdentity, "Error - failed to generate identity")                            \
    X(failedToMoveLockerFromEncryptedDirectory,                                                   \
      "Error - failed to move lockers from encrypted directory")                                  \
    X(failedToMigrateLockerConfigsToItems, "Error - failed to migrate locker configs to items")   \
    X(failedToDecryptUserRecents,                                                                 \
      "Error - failed to decrypt user recents during the migration flow")                         \
    X(offline, "Can’t connect to the internet. Please check your network connection.")            \
    X(shareParentFolderNotFound, "Error - Share: Parent folder not found.")                       \
    X(shareEncryptedPrivateKeyNotFound, "Error - Share: Encrypted private key not found")         \
    X(sharePublicKeyNotFound, "Error - Share: Current user public key not found")                 \
    X(shareUnsufficientDataToCreateSharePayload,                                                  \
      "Error - Share: Unsufficient data to create share payload")                                 \
    X(shareErrorWhileCreatingExistingUserPayload,                                                 \
      "Error - Share: Error while creating the share payload")                                    \
    X(shareErrorCouldNotCreateAccessList,                                                         \
      "Error - Share: Error while creating the user access list")                                 \
    X(emptyPassword, "Error - please provide the password")                                       \
    X(noNewUserPendingShares, "Error - No pending shares for new user found")                     \
    X(emailPropertyInSharesNotFound, "Error - Email property in shares not found")                \
    X(keysPropertyInSharesNotFound, "Error - Keys property in shares not found")                  \
    X(namePropertyInItemNotFound, "Error - Name property in item not found")                      \
    X(noSupportForV1OrV2Lockers, "Error - No more support for V1 or V2 lockers")                  \
    X(objectStoreHelperNotProvided, "Error - No objectStoreHelper provided to save files")        \
    X(fileWithoutNodeIdFromCXCore, "Error - File has no nodeId from CXCore CXLockerFileInfo")     \
    X(cloudConvertionNotAvailable, "Error - Cloud conversion is not yet available.")              \
    X(cxCoreSyncFinishedWithoutResult, "Error - Sync was finished without result.")
