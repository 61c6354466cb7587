precision mediump float;
uniform vec4 DiffuseColor;
varying vec4 vColor;
void main() { gl_FragColor = vColor * DiffuseColor; }
