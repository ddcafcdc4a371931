/*
 * Hands every request this manager is given, whatever its operation or scheme, to a new
 * BoundedHttpReply in place of Qt's own HTTP engine.
 */
#include "online/BoundedNetworkManager.h"

#include "online/BoundedHttpReply.h"

QNetworkReply* BoundedNetworkManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                    QIODevice* outgoingData)
{
    // The reply reads any request body from outgoingData whole while it is made here, so that
    // device may go once this returns.
    return new BoundedHttpReply(operation, request, outgoingData, this);
}
