// Drawing one frame of the scene from the layers' GL buffers.
#pragma once

// View direction of length 100 from heading (clockwise from +y) and pitch.
void computeLookVector(double headingDegrees, double pitchDegrees, float out[3]);

// The GLUT display callback; also called directly by the input handlers and
// the image output.
void display();
