/*
 * Streams one sound's decoded samples through a small pool of OpenAL buffers, or merely counts
 * frames off when there is no OpenAL source. play() opens a decoder and fills the queue; update()
 * then takes back the buffers already heard, refills them and judges from the source's state
 * whether the sound is over. Both paths finish in end(). A source_ of 0 is what selects the silent
 * path.
 */
#include "engine/audio/player.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr double MIN_PITCH = 1e-3;
}

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}

Player::Player(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {
  if (!device_) device_ = AudioDevice::open_silent();
  if (!device_->make_current()) return;
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return;
  }
  alGenBuffers(BUFFERS, buffers_);
  // Without buffers the source is of no use, so it is given back and the player falls to the
  // silent path.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source_);
    source_ = 0;
    return;
  }
  // A sound sits on the listener: no panning, no fall-off, and gains above 1 allowed.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0, 0, 0);
  alSourcef(source_, AL_MAX_GAIN, 16.0f);
  free_buffers_.assign(buffers_, buffers_ + BUFFERS);
}

Player::~Player() {
  if (!uses_openal() || !device_->make_current()) return;
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(BUFFERS, buffers_);
}

void Player::set_volume_db(double db) {
  volume_db_ = db;
  if (uses_openal() && device_->make_current()) alSourcef(source_, AL_GAIN, float(db_to_gain(db)));
}

void Player::set_pitch_scale(double scale) {
  pitch_ = std::max(scale, MIN_PITCH);
  if (uses_openal() && device_->make_current()) alSourcef(source_, AL_PITCH, float(pitch_));
}

void Player::stop() {
  playing_ = false;
  decoder_.reset();
  if (!uses_openal() || !device_->make_current()) return;
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);  // unqueues everything
  free_buffers_.assign(buffers_, buffers_ + BUFFERS);
}

void Player::play(std::shared_ptr<Sound> sound) {
  stop();
  sound_ = std::move(sound);
  if (!sound_) return;
  decoder_ = sound_->open_decoder();
  if (!decoder_) return;
  drained_ = false;
  silent_carry_ = 0;
  playing_ = true;
  if (!uses_openal() || !device_->make_current()) return;
  alSourcef(source_, AL_GAIN, float(db_to_gain(volume_db_)));
  alSourcef(source_, AL_PITCH, float(pitch_));
  feed();
  alSourcePlay(source_);
}

size_t Player::read_chunk() {
  size_t channels = size_t(decoder_->channels());
  chunk_.resize(CHUNK_FRAMES * channels);
  size_t got = decoder_->read(chunk_.data(), CHUNK_FRAMES);
  // A looping sound fills the rest of the chunk from its start, so the seam falls inside a buffer:
  // a sound of 5000 frames gives a first chunk of 5000 + 3192.
  while (got < CHUNK_FRAMES && sound_->loop() && decoder_->rewind()) {
    size_t more = decoder_->read(chunk_.data() + got * channels, CHUNK_FRAMES - got);
    if (more == 0) break;  // an empty sound would go round for ever
    got += more;
  }
  // A short chunk is the last one. Its frames are still queued, but feed() asks for no more after
  // it.
  if (got < CHUNK_FRAMES) drained_ = true;
  return got;
}

bool Player::queue_chunk(ALuint buffer) {
  size_t frames = read_chunk();
  if (frames == 0) return false;
  ALenum format = decoder_->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, chunk_.data(),
               ALsizei(frames * sizeof(int16_t) * size_t(decoder_->channels())), decoder_->rate());
  alSourceQueueBuffers(source_, 1, &buffer);
  return true;
}

void Player::feed() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    free_buffers_.push_back(b);
  }
  while (!drained_ && !free_buffers_.empty()) {
    ALuint b = free_buffers_.back();
    // The buffer leaves the free list only after it has been queued, so one that got no frames
    // stays available.
    if (!queue_chunk(b)) break;
    free_buffers_.pop_back();
  }
}

void Player::advance_silently(double dt) {
  // The fraction is carried to the next call so that rounding does not add up: at 44100 Hz, pitch
  // 1 and a dt of 0.01666, 734.706 frames are due, 734 are skipped and 0.706 is carried.
  double frames = dt * decoder_->rate() * pitch_ + silent_carry_;
  size_t whole = size_t(std::max(frames, 0.0));
  silent_carry_ = frames - double(whole);
  size_t got = decoder_->skip(whole);
  while (got < whole && sound_->loop() && decoder_->rewind()) {
    size_t more = decoder_->skip(whole - got);
    if (more == 0) break;
    got += more;
  }
  if (got < whole) end();
}

void Player::update(double dt) {
  if (!playing_) return;
  if (!uses_openal()) {
    advance_silently(dt);
    return;
  }
  if (!device_->make_current()) return;
  feed();
  ALint state = 0, queued = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_PLAYING) return;
  if (queued > 0) {
    alSourcePlay(source_);  // ran dry before the next chunk came: go on
    return;
  }
  // feed() has just run, so an empty queue on a source that is not playing means nothing is left
  // to hear.
  end();
}

void Player::end() {
  // Stopping comes before the signal, so a listener may call play() for the next sound without
  // having it stopped again here.
  stop();
  finished.emit();
}

}  // namespace eng
