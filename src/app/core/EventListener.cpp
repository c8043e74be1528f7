/*
 * Gives each listener its own shared presence record, whose pointer the destructor clears.
 */
#include "app/core/EventListener.h"

EventListener::EventListener() : presence_(std::make_shared<Presence>(Presence{this})) {}

EventListener::EventListener(const EventListener&) : EventListener() {}

EventListener::~EventListener() { presence_->listener = nullptr; }
