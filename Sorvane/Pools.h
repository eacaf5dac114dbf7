// The pools of connection and operation objects, one pair per role. Pools only grow; their
// objects are freed when the table is released.
#pragma once

#include "Sorvane/EngineObjects.h"

// Takes a connection object for the socket (user data, close state and address cleared).
SocketObj *AllocSocketObj(RoleContext *context, int socket);
// Closes a socket the object still holds, clears the object and returns it to its pool.
void FreeSocketObj(RoleContext *context, SocketObj *obj);
// Takes a cleared operation object.
BufferObj *AllocBufferObj(RoleContext *context);
// Frees a receive buffer the object still holds and returns it to its pool. An object that
// carries a user's frame must have its buffer cleared first.
void FreeBufferObj(RoleContext *context, BufferObj *op);
// Gives the object a message buffer of `size` bytes; false when it cannot be had.
bool AllocRecvBuffer(BufferObj *op, uint32_t size);
// Frees every pooled object (ReleaseInterface), closing sockets they still hold.
void DestroyPools(RoleContext *context);

namespace sorvane {
// Appends the connection to its role's list, or takes it out again.
void linkConnection(RoleContext *context, SocketObj *obj);
void unlinkConnection(RoleContext *context, SocketObj *obj);
// Takes the first connection of the role's list off it (null when the list is empty).
SocketObj *takeFirstConnection(RoleContext *context);
} // namespace sorvane
