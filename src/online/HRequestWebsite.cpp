/*
 * Each object builds its own BoundedNetworkManager, made its Qt child at construction.
 */
#include "online/HRequestWebsite.h"

#include "online/BoundedNetworkManager.h"

HRequestWebsite::HRequestWebsite(QObject* parent) : QObject(parent), m_manager(new BoundedNetworkManager(this)) {}

HRequestWebsite::~HRequestWebsite() = default;
